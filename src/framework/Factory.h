// @file Factory: creates nodes and events from the type names written in description files.
#pragma once

#include "engine/core/Ref.h"
#include "foundation/Singlton.h"

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

/// Maps type names to creators. The framework's names are booked on first use; the game books its own
/// once at start-up (registration()). Names are case-sensitive; every build gives a new object.
class Factory : public Singlton<Factory> {
  friend class Singlton<Factory>;

public:
  /// Creates one object; null on failure.
  class IObject : public eng::Ref {
  public:
    virtual eng::IntrusivePtr<eng::Ref> build() = 0;
  };

  /// The creator for class T: a static parameterless create() of T's own when it has one, else construction
  /// followed by init() (when T has it); an object whose init() fails is dropped.
  template <class T> class Object : public IObject {
  public:
    eng::IntrusivePtr<eng::Ref> build() override
    {
      // Only a create() of T itself: a derived class that inherits Node::create() would build a plain node.
      if constexpr (
          requires {
            {
              T::create()
              } -> std::same_as<eng::IntrusivePtr<T>>;
          } ||
          requires {
            {
              T::create()
              } -> std::same_as<T*>;
          }) {
        return eng::IntrusivePtr<eng::Ref>(T::create());
      } else {
        eng::IntrusivePtr<T> object = eng::make<T>();
        if constexpr (requires(T & t) {
                        {
                          t.init()
                          } -> std::convertible_to<bool>;
                      }) {
          if (!object->init())
            return nullptr;
        }
        return eng::IntrusivePtr<eng::Ref>(object);
      }
    }
  };

  /// The creator for classes whose creation wants a picture: created with none.
  template <class T> class ObjectPointer : public IObject {
  public:
    eng::IntrusivePtr<eng::Ref> build() override { return eng::IntrusivePtr<eng::Ref>(T::create(nullptr)); }
  };

  /// A creator from a plain function, for classes that need arguments or a special path.
  class ObjectFunction : public IObject {
  public:
    explicit ObjectFunction(std::function<eng::IntrusivePtr<eng::Ref>()> fn) : _fn(std::move(fn)) {}
    eng::IntrusivePtr<eng::Ref> build() override { return _fn ? _fn() : nullptr; }

  private:
    std::function<eng::IntrusivePtr<eng::Ref>()> _fn;
  };

  /// Books class T under a name; a second booking under the same name replaces the first.
  template <class T> void book(const std::string& name)
  {
    book(name, eng::IntrusivePtr<IObject>(new Object<T>()));
  }
  template <class T> void bookPointer(const std::string& name)
  {
    book(name, eng::IntrusivePtr<IObject>(new ObjectPointer<T>()));
  }
  void book(const std::string& name, std::function<eng::IntrusivePtr<eng::Ref>()> creator);
  void book(const std::string& name, eng::IntrusivePtr<IObject> creator);

  /// A new object of that name; null for an unknown name (no report).
  eng::IntrusivePtr<eng::Ref> build(const std::string& name) const;
  /// build() cast to T; null when the object is not a T.
  template <class T> eng::IntrusivePtr<T> build(const std::string& name) const
  {
    return eng::dynamic_pointer_cast<T>(build(name));
  }
  bool isBooked(const std::string& name) const;

private:
  Factory();
  std::map<std::string, eng::IntrusivePtr<IObject>> _objects;
};
