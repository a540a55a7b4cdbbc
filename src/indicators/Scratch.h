#pragma once
// Scratch arrays of a formula pass, lent from a pool of the thread's own:
// once the pool has grown to what a pass takes, a pass allocates nothing
// (a refresh of the newest bar then costs no trip to the allocator). An
// array is lent for the life of a local variable, so arrays go back in the
// reverse order they were taken; its contents start unspecified. Arrays
// grown past kKeep elements (a long minute-bar chart) are freed when they
// go back, so the pool holds no more than a few day charts' worth.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace indicators {

template <class T>
class Scratch {
public:
    explicit Scratch(std::size_t size) : pool_(pool()) {
        if (pool_.used == pool_.arrays.size()) pool_.arrays.push_back(std::make_unique<std::vector<T>>());
        std::vector<T>& a = *pool_.arrays[pool_.used++];
        if (a.size() < size) a.resize(size);
        data_ = a.data();
        size_ = size;
    }
    ~Scratch() {
        std::vector<T>& a = *pool_.arrays[--pool_.used];
        if (a.capacity() > kKeep) std::vector<T>().swap(a);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    operator std::span<T>() { return {data_, size_}; }
    operator std::span<const T>() const { return {data_, size_}; }

private:
    static constexpr std::size_t kKeep = std::size_t{1} << 16;
    struct Pool {
        std::vector<std::unique_ptr<std::vector<T>>> arrays;
        std::size_t used = 0;
    };
    static Pool& pool() {
        thread_local Pool p;
        return p;
    }
    Pool& pool_;
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace indicators
