// Components: named objects owned by another component. An owner frees what
// it owns when it goes, which is how a window takes its timer with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/types.h"

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}

  std::string Name;

  TComponent* Owner() const { return owner_; }

  // The components this one owns, in the order it took them.
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  TComponent* Components(int index) const { return owned_[static_cast<std::size_t>(index)].get(); }

  // Takes ownership of `component`, which must name this as its owner.
  template <class Component>
  Component* Adopt(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    owned_.push_back(std::move(component));
    return raw;
  }

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};
