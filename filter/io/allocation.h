// Allocation of the large arrays of the conversion state.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace morv {

// Faults the pages of a large block that will be filled whole in at once,
// on all threads: the kernel clears every fresh page first, a page fault
// per 4 KiB, and one thread doing that for a mesh's gigabyte takes longer
// than reading the mesh (a virtual machine that hands freed memory back to
// its host pays more still). Inside a parallel region the pages are left
// to fault in as they are touched. Huge pages are not asked for: on a
// loaded machine the kernel compacts memory to find them, which made runs
// erratic and up to twice as slow.
void fault_in_block(void* data, size_t bytes);

// Before a library makes arrays of about `bytes` in all on one thread:
// makes sure the heap has that much free memory with its pages in, faulted
// in on all threads (the pages of a block freed stay in the heap, which
// the program never trims). Nothing is done inside a parallel region or
// when the heap already has that much free.
void fault_in_heap(size_t bytes);

// At the end of a run, when nearly all of the heap is free: gives the free
// heap's pages back to the kernel on a few threads. A process that ends with
// a gigabyte of pages has the kernel free them on one thread, which took a
// quarter of a second here, longer than some whole conversions. Takes the
// heap's free memory as blocks of its own, releases their whole pages and
// frees them: what is in use stays as it is. No other thread may allocate
// meanwhile.
void give_back_free_memory();

// Writes "can not allocate memory(<name>).\n" to the error log.
void report_allocation_failure(const char* name);

// Replaces `array` by `count` zeroed entries (none for a negative count);
// false after the allocation message of `name`. The old entries are given
// back first, so the peak is the new array alone.
template <class T>
[[nodiscard]] bool allocate_array(std::vector<T>& array, int64_t count, const char* name) {
  array = std::vector<T>();
  try {
    array.reserve(static_cast<size_t>(count < 0 ? 0 : count));
    fault_in_block(array.data(), array.capacity() * sizeof(T));
    array.resize(static_cast<size_t>(count < 0 ? 0 : count));
  } catch (const std::exception&) {  // std::bad_alloc, or std::length_error for absurd counts
    report_allocation_failure(name);
    return false;
  }
  return true;
}

// Scratch of `count` entries left unset, for a pass that writes every entry
// before anything reads it: its pages are first touched by the threads that
// fill it, not zeroed first by one. False after the allocation message.
template <class T>
[[nodiscard]] bool allocate_scratch(std::unique_ptr<T[]>& scratch, int64_t count, const char* name) {
  try {
    scratch.reset(new T[static_cast<size_t>(count < 0 ? 0 : count)]);
  } catch (const std::exception&) {
    report_allocation_failure(name);
    return false;
  }
  return true;
}

}  // namespace morv
