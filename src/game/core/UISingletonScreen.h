#pragma once
// A screen type of which the screen manager shows at most one: `Instance` is the
// screen of type T created last, and none once that screen has been destroyed. There is no duplicate check;
// the screen manager tests Instance before creating one. Derived screens that extend Awake/OnDestroy call
// these versions.
#include "engine/core/Object.h"
#include "game/core/UIScreen.h"

template <class T> class UISingletonScreen : public UIScreen {
public:
    static T* Instance() { return s_instance.Get(); }
    static void SetInstance(T* screen) { s_instance = bl::Ref<T>(screen); }

protected:
    void Awake() override { s_instance = bl::Ref<T>(static_cast<T*>(this)); }
    // A screen removed at the end of a frame must not clear a newer screen of its
    // type that opened in the same frame.
    void OnDestroy() override {
        if (s_instance.Get() == static_cast<T*>(this)) s_instance.Reset();
    }

private:
    static inline bl::Ref<T> s_instance;
};
