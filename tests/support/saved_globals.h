// A copy of a global that a fixture replaces (a hook, a routine table), put back when the fixture
// ends, so that tests that share a process see the globals as the program left them.
#pragma once

namespace zr3 {

template <typename T>
class SavedGlobal {
 public:
  explicit SavedGlobal(T& global) : global_(global), saved_(global) {}
  ~SavedGlobal() { global_ = saved_; }
  SavedGlobal(const SavedGlobal&) = delete;
  SavedGlobal& operator=(const SavedGlobal&) = delete;

 private:
  T& global_;
  T saved_;
};

}  // namespace zr3
