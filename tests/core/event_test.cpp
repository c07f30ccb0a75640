/*
 * Tests Event, a callable with one own handler set by assignment plus any number of listeners
 * added with Connect. Listeners are expected to run in connection order before the own handler.
 * Each EventConnection, or an EventConnections bag, disconnects its listener when it is destroyed
 * or on DisconnectAll. The listener list and the own handler may both change while the event is
 * firing. The last test pairs Event with LifeToken to show that a listener may destroy the object
 * that holds the event in mid-call.
 */
#include "core/event.h"
#include "core/life_token.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(Event, ConnectedListenersInOrderThenTheOwnHandler) {
  Event<void(int)> ev;
  std::vector<std::string> calls;
  ev = [&](int v) { calls.push_back("own" + std::to_string(v)); };
  EventConnection a = ev.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
  EventConnection b = ev.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
  ev(7);
  EXPECT_EQ((std::vector<std::string>{"a7", "b7", "own7"}), calls);
  // ListenerCount counts only the connections and never includes the own handler.
  EXPECT_EQ(2u, ev.ListenerCount());
}

TEST(Event, AConnectionThatGoesDisconnects) {
  Event<void()> ev;
  int calls = 0;
  {
    EventConnection c = ev.Connect([&] { ++calls; });
    // With a listener connected and no own handler, the event converts to true. Once the
    // connection's scope ends it converts to false, and calling it does nothing.
    EXPECT_TRUE(static_cast<bool>(ev));
    ev();
  }
  EXPECT_FALSE(static_cast<bool>(ev));
  ev();
  EXPECT_EQ(1, calls);

  EventConnections bag;
  bag += ev.Connect([&] { ++calls; });
  bag += ev.Connect([&] { ++calls; });
  ev();
  bag.DisconnectAll();
  ev();
  EXPECT_EQ(3, calls);
}

TEST(Event, AssigningTheOwnHandlerLeavesConnectionsAlone) {
  Event<void()> ev;
  int own = 0, other = 0;
  EventConnection c = ev.Connect([&] { ++other; });
  ev = [&] { ++own; };
  ev = [&] { own += 10; };  // the last assignment wins
  ev();
  // Each assignment replaces the own handler without touching c, and nullptr clears it. The second
  // call therefore runs only the listener, giving own 10 and other 2.
  ev = nullptr;
  ev();
  EXPECT_EQ(10, own);
  EXPECT_EQ(2, other);
}

TEST(Event, ListenersMayChangeTheListWhileCalled) {
  Event<void()> ev;
  std::vector<std::string> calls;
  EventConnection first, second, late;
  first = ev.Connect([&] {
    calls.push_back("first");
    first.Disconnect();   // itself
    second.Disconnect();  // a later one: not called any more
    late = ev.Connect([&] { calls.push_back("late"); });
  });
  second = ev.Connect([&] { calls.push_back("second"); });
  ev = [&] { calls.push_back("own"); };
  ev();
  ev();
  // The first call runs first, which drops itself and second and connects late, then runs own.
  // late is not called in the same walk that added it, so the second call runs late then own.
  EXPECT_EQ((std::vector<std::string>{"first", "own", "late", "own"}), calls);
}

TEST(Event, TheOwnHandlerMayReplaceItselfWhileCalled) {
  Event<void(std::string&)> ev;
  std::string trace;
  ev = [&](std::string& t) {
    const std::string word = "first";  // its captures must survive the reassignment below
    ev = [](std::string& t2) { t2 += "|second"; };
    t += word;
  };
  ev(trace);
  // The second call runs the replacement, so the trace is "first" followed by "|second".
  ev(trace);
  EXPECT_EQ("first|second", trace);
}

TEST(Event, AListenerMayDestroyTheProducerDuringTheWalk) {
  struct Producer {
    Event<void(bool&)> OnAsk;
    LifeToken life;
  };
  auto producer = std::make_unique<Producer>();
  int laterCalls = 0;
  EventConnection killer = producer->OnAsk.Connect([&](bool& answer) {
    answer = false;
    producer.reset();
  });
  EventConnection later = producer->OnAsk.Connect([&](bool&) { ++laterCalls; });
  producer->OnAsk = [&](bool&) { ++laterCalls; };
  const LifeWatch alive = producer->life.Watch();
  bool answer = true;
  // The first listener resets producer in mid-walk. The walk is expected to stop there: neither
  // the later listener nor the own handler runs, the LifeWatch reports the producer gone, and
  // later reads as disconnected.
  producer->OnAsk(answer);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(answer);
  EXPECT_EQ(0, laterCalls);
  EXPECT_FALSE(later.Connected());
  // Connections that outlive their event disconnect quietly.
}
