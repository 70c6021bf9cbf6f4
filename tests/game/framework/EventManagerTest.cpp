/*
 * Exercises the event bus with small listeners that write each call to a shared list, so one
 * comparison checks both who was called and in which order. A class describes which methods belong
 * to which event names, Register attaches them for one object, and Send delivers either without
 * data or with one datum. Event objects added by RegisterEvent are run by the same Send. The
 * listener table is static and shared between buses, so a new bus empties it.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/framework/AEvent.h"
#include "game/framework/EventManager.h"

// A declared "event" that is not an IEvent: reported by Init, never registered.
struct NotAnEvent {
    int unused = 0;
};
// Declares the type under the name "Broken" so that Init has something to reject.
GEVENT(FrameworkEventModule, NotAnEvent, "Broken");

namespace {

std::vector<std::string> g_calls;

// Plain listener with a method for each form. The methods can be private because their addresses
// are taken inside the class's own DescribeEvents. The name in each recorded call tells instances
// apart.
class Listener {
public:
    static void DescribeEvents(EventMethodTable<Listener>& t) {
        t.Method(&Listener::OnPing, "Ping", "Pong");
        t.Method(&Listener::OnValue, "Value");
        // A method with two parameters fits neither form of Send, so it must not be counted under
        // "Ping" or "Value".
        t.Method(&Listener::OnTwo, "Ping", "Value");
        t.Method(&Listener::OnPing, "Ping"); // described again: still one method
    }
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;

private:
    void OnPing() { g_calls.push_back(name + ".OnPing"); }
    void OnValue(int v) { g_calls.push_back(name + ".OnValue " + std::to_string(v)); }
    void OnTwo(int, int) { g_calls.push_back(name + ".OnTwo"); }
};

// Provides the two ways a handler can upset a send: one throws, and the other wants a string for
// the event that Listener takes as an int.
class Failing {
public:
    static void DescribeEvents(EventMethodTable<Failing>& t) {
        t.Method(&Failing::Fail, "Ping");
        t.Method(&Failing::FailValue, "Value");
    }
    void Fail() { throw std::runtime_error("listener broke on Ping"); }
    void FailValue(const std::string&) { g_calls.push_back("Failing.FailValue"); }
};

// Derives from the engine's object type, which lets the bus notice that an instance has been
// destroyed.
class SceneListener : public bl::Object {
public:
    static void DescribeEvents(EventMethodTable<SceneListener>& t) {
        t.Method(&SceneListener::OnPing, "Ping");
    }
    void OnPing() { g_calls.push_back("SceneListener.OnPing"); }
};

class Pointer {
public:
    // A pointer parameter shows how a missing datum arrives: as null, not as a failed conversion.
    static void DescribeEvents(EventMethodTable<Pointer>& t) { t.Method(&Pointer::OnPtr, "Ptr"); }
    void OnPtr(Listener* l) { g_calls.push_back(l ? "ptr" : "none"); }
};

class ValueEvent : public AEvent<int> {
public:
    void Run(int v) override { g_calls.push_back("ValueEvent " + std::to_string(v)); }
};

class PingEvent : public AEvent<> {
public:
    void Run() override { g_calls.push_back("PingEvent"); }
};

// Uses find because operator[] would add an empty entry to the shared table just by asking.
size_t ListenerCount(const char* type) {
    auto it = EventManager::listeners.find(type);
    return it == EventManager::listeners.end() ? 0 : it->second.size();
}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    EventManager bus;
};

TEST_F(EventManagerTest, InitRegistersTheModulesEventsAndReportsNonEvents) {
    bl::LogCapture log;
    bus.Init();
    // Must be an ASSERT before the next line, where operator[] would silently create the missing
    // entry.
    ASSERT_TRUE(bus.allEvents.contains("Test"));
    EXPECT_EQ(bus.allEvents["Test"].size(), 1u);
    EXPECT_FALSE(bus.allEvents.contains("Broken"));
    EXPECT_EQ(log.Count("NotAnEvent 没有继承IEvent"), 1);

    bus.Send("Test");
    EXPECT_EQ(log.Count("test"), 1);
}

TEST_F(EventManagerTest, InitClearsTheSharedListenerTable) {
    Listener a("a");
    bus.Register(&a);
    // Merely constructing the second bus removes the listener registered through the first, so the
    // send below reaches nobody.
    EventManager other; // a second bus starts the shared table afresh
    EXPECT_EQ(ListenerCount("Ping"), 0u);
    bus.Send("Ping");
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventManagerTest, RegisteringTwiceAttachesEachMethodOncePerName) {
    Listener a("a");
    bus.Register(&a);
    bus.Register(&a);
    EXPECT_EQ(ListenerCount("Ping"), 1u);
    EXPECT_EQ(ListenerCount("Pong"), 1u);
    EXPECT_EQ(ListenerCount("Value"), 1u); // the two-parameter method is not attached
    bus.Send("Ping");
    bus.Send("Pong");
    bus.Send("Value", 5);
    // OnPing appears twice because it is attached to both "Ping" and "Pong", not because the
    // object was registered twice.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnPing", "a.OnPing", "a.OnValue 5"}));
}

TEST_F(EventManagerTest, EachFormReachesOnlyListenersOfThatForm) {
    Listener a("a");
    bus.Register(&a);
    bus.Send("Value");   // parameterless send: OnValue(int) is passed over
    bus.Send("Ping", 3); // send with data: OnPing() is passed over
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventManagerTest, UnregisterRemovesOnlyThatObjectAndGoneObjects) {
    Listener a("a"), b("b");
    bus.Register(&a);
    bus.Register(&b);
    auto scene = std::make_unique<SceneListener>();
    bus.Register(scene.get());
    EXPECT_EQ(ListenerCount("Ping"), 3u);

    Listener stranger("s");
    // Same class as a and b but never registered, so removal has to go by object and not by type.
    bus.Unregister(&stranger);
    EXPECT_EQ(ListenerCount("Ping"), 3u);

    // A destroyed scene object is never called, and is dropped by the next Unregister.
    scene.reset();
    bus.Send("Ping");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnPing", "b.OnPing"}));
    bus.Unregister(&a);
    // Three entries fall to one: a was asked for, and the destroyed scene listener is swept out in
    // the same pass.
    EXPECT_EQ(ListenerCount("Ping"), 1u);
    g_calls.clear();
    bus.Send("Ping");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.OnPing"}));
}

TEST_F(EventManagerTest, FailingHandlersAreLoggedAndDeliveryGoesOn) {
    Failing f;
    Listener a("a");
    // ValueEvent implements only the form with an int, so a send without data finds nothing to run
    // and logs that instead.
    bus.RegisterEvent("Ping", std::make_shared<ValueEvent>()); // wrong form: not implemented
    bus.Register(&f);
    bus.Register(&a);
    bl::LogCapture log;
    bus.Send("Ping");
    // The listener registered after the failing one is still called, so an exception ends one
    // handler and not the whole delivery.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnPing"}));
    EXPECT_TRUE(log.Contains("listener broke on Ping"));
    EXPECT_TRUE(log.Contains("not implemented"));
}

TEST_F(EventManagerTest, DatumOfTheWrongTypeIsAnInvalidConversion) {
    Listener a("a");
    Failing f;
    bus.RegisterEvent("Value", std::make_shared<ValueEvent>());
    bus.Register(&a);
    bus.Register(&f);
    bl::LogCapture log;
    // The literal travels as a std::string, the type the message names, so a string parameter
    // accepts it and both int receivers refuse it.
    bus.Send("Value", "text");
    // The event object and a.OnValue(int) fail; Failing.FailValue takes the string.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Failing.FailValue"}));
    EXPECT_EQ(log.Count("invalid conversion: datum of type std::string cannot be used as int"), 2);
}

TEST_F(EventManagerTest, MissingDatumPassesAsNone) {
    Listener a("a");
    Pointer p;
    bus.RegisterEvent("Value", std::make_shared<ValueEvent>());
    bus.Register(&a);
    bus.Register(&p);
    // An empty datum still selects the one-parameter form, unlike a send with no second argument.
    // The int receivers get 0.
    bus.Send("Value", std::any{});
    Listener target("t");
    bus.Send("Ptr", std::any{});
    bus.Send("Ptr", &target);
    // The event object comes before the listener for the same name.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ValueEvent 0", "a.OnValue 0", "none", "ptr"}));
}

TEST_F(EventManagerTest, RegisterEventKeepsOneEntryPerInstance) {
    // The same instance added twice runs once, a second instance counts separately, and null is
    // ignored: two runs from four calls.
    auto ping = std::make_shared<PingEvent>();
    bus.RegisterEvent("Ping", ping);
    bus.RegisterEvent("Ping", ping);
    bus.RegisterEvent("Ping", std::make_shared<PingEvent>());
    bus.RegisterEvent("Ping", nullptr);
    bus.Send("Ping");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"PingEvent", "PingEvent"}));
    // Sending a name that nobody registered does nothing and is not an error.
    bus.Send("Nobody");
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST(EventListenerTest, IsEqualComparesObjectNameAndCallableOfTheForm) {
    int x = 0, y = 0;
    int m1 = 0, m2 = 0;
    // The third member is the callable without parameters and the fourth the one-parameter
    // callable, left empty here. Each is paired with an identity pointer, because two lambdas
    // cannot be compared; m1 and m2 stand in for methods.
    EventListener a{&x, "E", {&m1, [] {}}, {}};
    EventListener sameMethod{&x, "E", {&m1, [] {}}, {}};
    EventListener otherMethod{&x, "E", {&m2, [] {}}, {}};
    EventListener otherObj{&y, "E", {&m1, [] {}}, {}};
    EventListener otherName{&x, "F", {&m1, [] {}}, {}};
    EXPECT_TRUE(EventListener::IsEqual(a, sameMethod, 0));
    EXPECT_FALSE(EventListener::IsEqual(a, otherMethod, 0));
    EXPECT_FALSE(EventListener::IsEqual(a, otherObj, 0));
    EXPECT_FALSE(EventListener::IsEqual(a, otherName, 0));
    EXPECT_TRUE(EventListener::IsEqual(a, otherMethod, 1)); // no one-parameter callables: both none
    // The last argument is the number of parameters of the form to compare. There is no form with
    // two, so even equal listeners compare as different.
    EXPECT_FALSE(EventListener::IsEqual(a, sameMethod, 2));
}

} // namespace
