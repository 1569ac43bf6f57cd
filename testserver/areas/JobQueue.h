#pragma once
// One queue of timed jobs that run one after another (a factory's, the item factory's, the research queue).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace testserver {

// After a job left the queue early, the jobs waiting behind it start as soon as the queue is free; `moved`
// is called for each job that took new times, with its old start and end (ms).
template <class Job, class Moved>
void closeQueue(std::vector<Job*> queue, std::int64_t nowMs, Moved moved) {
    std::sort(queue.begin(), queue.end(), [](const Job* a, const Job* b) { return a->startMs < b->startMs; });
    std::int64_t cursor = nowMs;
    for (Job* j : queue) {
        if (j->startMs <= nowMs) {
            cursor = std::max(cursor, j->endMs);
            continue;
        }
        if (j->startMs == cursor) {
            cursor = j->endMs;
            continue;
        }
        const std::int64_t oldStart = j->startMs, oldEnd = j->endMs;
        j->startMs = cursor;
        j->endMs = cursor + (oldEnd - oldStart);
        cursor = j->endMs;
        moved(*j, oldStart, oldEnd);
    }
}

}  // namespace testserver
