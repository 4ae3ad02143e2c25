#pragma once

#include <cstddef>
#include <functional>

// Calls work(i) for every i below count, spread over up to as many threads as
// there are cores (the calling thread is one of them), and returns when all
// are done. Each index is taken by exactly one thread. Pages of a document do
// not depend on one another, so decoding or encoding them this way takes the
// time of a single page per core.
void ForEachOnAllCores(size_t count, const std::function<void(size_t)>& work);

// Calls work(i) for every i below count on up to as many threads as there
// are cores, and handOver(i) on the calling thread in order, as soon as
// work(i) and all work before it are done: the first result is at hand after
// about one piece of work, not after all of them. Work runs at most as many
// indices ahead of the one handed over as there are threads, so that only a
// few results wait at any time. When handOver returns false no more work
// starts, the work under way ends, and this returns false; else true once
// everything was handed over. An exception from either is thrown again here
// once every thread has stopped.
bool ForEachInOrder(size_t count, const std::function<void(size_t)>& work,
                    const std::function<bool(size_t)>& handOver);
