// @file Intrusive reference counting: the base of every engine object, and the counted pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace eng {

/// An object with an intrusive count. It is destroyed the moment its last owner lets go;
/// there is no autorelease pool.
class Ref {
public:
  Ref() = default;
  Ref(const Ref&) : count_(0) {}
  Ref& operator=(const Ref&) { return *this; }
  virtual ~Ref() = default;

  void retain() { ++count_; }
  void release()
  {
    if (--count_ == 0)
      delete this;
  }
  int referenceCount() const { return count_; }
  /// A process-unique id; listeners key themselves by it.
  std::uint64_t uniqueId() const { return id_; }

private:
  int count_ = 0;
  std::uint64_t id_ = nextId();
  static std::uint64_t nextId()
  {
    static std::uint64_t counter = 0;
    return ++counter;
  }
};

template <class T>
class IntrusivePtr {
public:
  IntrusivePtr() = default;
  IntrusivePtr(std::nullptr_t) {}
  IntrusivePtr(T* p) : p_(p) { acquire(); }
  IntrusivePtr(const IntrusivePtr& o) : p_(o.p_) { acquire(); }
  IntrusivePtr(IntrusivePtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  IntrusivePtr(const IntrusivePtr<U>& o) : p_(o.get())
  {
    acquire();
  }
  ~IntrusivePtr() { drop(); }

  IntrusivePtr& operator=(const IntrusivePtr& o)
  {
    if (p_ != o.p_) {
      T* old = p_;
      p_ = o.p_;
      acquire();
      if (old)
        old->release();
    }
    return *this;
  }
  IntrusivePtr& operator=(IntrusivePtr&& o) noexcept
  {
    if (this != &o) {
      T* old = p_;
      p_ = std::exchange(o.p_, nullptr);
      if (old)
        old->release();
    }
    return *this;
  }
  IntrusivePtr& operator=(T* p) { return *this = IntrusivePtr(p); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { *this = IntrusivePtr(); }

  friend bool operator==(const IntrusivePtr& a, const IntrusivePtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const IntrusivePtr& a, const T* b) { return a.p_ == b; }
  friend bool operator==(const IntrusivePtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
  void acquire()
  {
    if (p_)
      p_->retain();
  }
  void drop()
  {
    if (p_)
      std::exchange(p_, nullptr)->release();
  }
  T* p_ = nullptr;
};

/// Creates an object owned by the returned pointer.
template <class T, class... Args>
IntrusivePtr<T> make(Args&&... args)
{
  return IntrusivePtr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
IntrusivePtr<T> dynamic_pointer_cast(const IntrusivePtr<U>& p)
{
  return IntrusivePtr<T>(dynamic_cast<T*>(p.get()));
}

} // namespace eng
