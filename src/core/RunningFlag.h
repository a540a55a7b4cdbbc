#pragma once
// Marks a step as running for as long as a scope lasts: the flag is set on
// entry and cleared on every way out, a thrown exception included.

namespace core {

class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace core
