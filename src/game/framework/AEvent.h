#pragma once
// Bases of event objects. AEvent<> handles events without data (Run()); AEvent<A>
// handles events carrying an A (Run(a)). Each fails the other form with a
// not-implemented error.
#include <any>

#include "game/framework/IEvent.h"

template <class A = void> class AEvent : public IEvent {
public:
    void Handle() override {
        throw EventNotImplementedError(EventDatum::TypeName(typeid(*this)) +
                                       ".Handle() without data is not implemented");
    }
    void Handle(const std::any& a) override { Run(EventDatum::Convert<A>(a)); }
    virtual void Run(A a) = 0;
};

template <> class AEvent<void> : public IEvent {
public:
    void Handle() override { Run(); }
    void Handle(const std::any&) override {
        throw EventNotImplementedError(EventDatum::TypeName(typeid(*this)) +
                                       ".Handle(a) with data is not implemented");
    }
    virtual void Run() = 0;
};
