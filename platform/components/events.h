// Event handler types. Handlers are bound to a component's events by name
// from its stored description, through the table its class publishes.
#pragma once

#include <functional>
#include <string_view>
#include <variant>

#include "platform/components/types.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

// A published handler bound to its instance, of one of the event types.
using BoundHandler = std::variant<TNotifyEvent, TKeyEvent>;

// A class's table of published handlers: name -> member function.
template <class Receiver>
struct PublishedMethod {
  std::string_view name;
  std::variant<void (Receiver::*)(TObject*), void (Receiver::*)(TObject*, Word&, TShiftState)>
      method;
};

template <class Receiver>
BoundHandler Bind(Receiver& receiver, const PublishedMethod<Receiver>& entry) {
  return std::visit(
      [&receiver](auto method) -> BoundHandler {
        using Method = decltype(method);
        if constexpr (std::is_same_v<Method, void (Receiver::*)(TObject*)>) {
          return TNotifyEvent([&receiver, method](TObject* sender) { (receiver.*method)(sender); });
        } else {
          return TKeyEvent([&receiver, method](TObject* sender, Word& key, TShiftState shift) {
            (receiver.*method)(sender, key, shift);
          });
        }
      },
      entry.method);
}
