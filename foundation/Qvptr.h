/*
 * Frees heap objects when their last owner goes. QVUniquePtr keeps the bare pointer in a base that
 * calls the deleter; QVSharedPtr keeps the object and a QVRefCounterBase block side by side, both
 * null or both set. Copies raise the count, and the owner that brings it to 0 disposes of the
 * object and then deletes the block.
 */
#pragma once
// Owning pointers: QVUniquePtr frees its one object with a deleter chosen by
// type; QVSharedPtr shares one object through a separate, atomic counter block.
#include <atomic>
#include <cstdint>
#include <utility>

namespace qvt {

template <class T>
struct QVDefaultDelete {
  void operator()(T* object) const { delete object; }
};

// The deleter is a base class and not a member, so an empty one need not add to the pointer's
// size. It is called only for a non-null object.
template <class T, class D>
class QVUniquePtr_base : protected D {
 protected:
  explicit QVUniquePtr_base(T* object) : object_(object) {}
  ~QVUniquePtr_base() {
    if (object_) D::operator()(object_);
  }
  T* object_;
};

// Not copyable; a move hands the object over.
template <class T, class D = QVDefaultDelete<T>>
class QVUniquePtr : private QVUniquePtr_base<T, D> {
  using Base = QVUniquePtr_base<T, D>;

 public:
  explicit QVUniquePtr(T* object = nullptr) : Base(object) {}
  QVUniquePtr(const QVUniquePtr&) = delete;
  QVUniquePtr& operator=(const QVUniquePtr&) = delete;
  QVUniquePtr(QVUniquePtr&& other) noexcept : Base(std::exchange(other.object_, nullptr)) {}
  QVUniquePtr& operator=(QVUniquePtr&& other) noexcept {
    if (this != &other) {
      // The new object is in place before the old one is deleted, so a destructor that reaches
      // this pointer again does not find the dying object.
      T* old = std::exchange(this->object_, std::exchange(other.object_, nullptr));
      if (old) D::operator()(old);
    }
    return *this;
  }

  T* Get() const { return this->object_; }
  T* operator->() const { return this->object_; }
  T& operator*() const { return *this->object_; }
};

// Interlocked increment and decrement of a 32-bit counter.
class QVAtomic {
 public:
  static std::int32_t Increment(std::atomic<std::int32_t>& counter) {
    // fetch_add returns the value before the change, hence the + 1. Relaxed order is enough,
    // because a new reference is made from one that already keeps the object alive.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  static std::int32_t Decrement(std::atomic<std::int32_t>& counter) {
    // Acquire and release order lets the thread that reaches 0 see what the other owners wrote
    // before they let go, ahead of the deletion.
    return counter.fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
};

class QVRefCounterBase : public QVAtomic {
 public:
  QVRefCounterBase() = default;
  QVRefCounterBase(const QVRefCounterBase&) = delete;
  QVRefCounterBase& operator=(const QVRefCounterBase&) = delete;
  virtual ~QVRefCounterBase() = default;
  virtual void Dispose() = 0;

  void AddRef() { Increment(count_); }
  // True when this was the last reference.
  bool Release() { return Decrement(count_) == 0; }

 private:
  // Starts at 1 for the pointer that creates the block, which therefore does not call AddRef.
  std::atomic<std::int32_t> count_{1};
};

template <class T>
class QVSharedPtrRefCounter : public QVRefCounterBase {
 public:
  explicit QVSharedPtrRefCounter(T* object) : object_(object) {}
  void Dispose() override { delete object_; }

 private:
  T* object_;
};

template <class T>
class QVSharedPtr {
 public:
  QVSharedPtr() = default;
  // Takes ownership of a new object; a null pointer gives an empty pointer.
  explicit QVSharedPtr(T* object) {
    if (!object) return;
    try {
      counter_ = new QVSharedPtrRefCounter<T>(object);
    } catch (...) {
      // The destructor does not run for a constructor that throws, so the object already handed
      // over is freed here.
      delete object;
      throw;
    }
    object_ = object;
  }
  QVSharedPtr(const QVSharedPtr& other) : object_(other.object_), counter_(other.counter_) {
    if (counter_) counter_->AddRef();
  }
  QVSharedPtr(QVSharedPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), counter_(std::exchange(other.counter_, nullptr)) {}
  QVSharedPtr& operator=(const QVSharedPtr& other) {
    if (other.counter_) other.counter_->AddRef();  // before the release: self-assignment is safe
    ReleaseBlock();
    object_ = other.object_;
    counter_ = other.counter_;
    return *this;
  }
  QVSharedPtr& operator=(QVSharedPtr&& other) noexcept {
    // Without this test a self-move would give up its reference and then keep pointers to a block
    // that may be gone.
    if (this != &other) {
      ReleaseBlock();
      object_ = std::exchange(other.object_, nullptr);
      counter_ = std::exchange(other.counter_, nullptr);
    }
    return *this;
  }
  ~QVSharedPtr() { ReleaseBlock(); }

  void Reset() {
    ReleaseBlock();
    object_ = nullptr;
    counter_ = nullptr;
  }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  // Leaves both members as they were, so the caller must overwrite them or be the destructor.
  // Dispose comes first, because the block holds the pointer it deletes.
  void ReleaseBlock() {
    if (counter_ && counter_->Release()) {
      counter_->Dispose();
      delete counter_;
    }
  }

  T* object_ = nullptr;
  QVRefCounterBase* counter_ = nullptr;
};

}  // namespace qvt
