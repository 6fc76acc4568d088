// The program's one sort: Hoare's quicksort over items[first..last] (inclusive), in place, recursing into the
// lower part and looping on the upper one. `before(a, b)` is the order: true when a goes before b. Not
// stable; equal keys may end in any order.
#pragma once

template <class T, class Before>
void Quicksort(T* items, int first, int last, Before before) {
    while (first < last) {
        const T pivot = items[(first + last) / 2];
        int i = first;
        int j = last;
        for (;;) {
            while (before(items[i], pivot)) ++i;
            while (before(pivot, items[j])) --j;
            if (i >= j) break;
            const T swap = items[i];
            items[i] = items[j];
            items[j] = swap;
            ++i;
            --j;
        }
        if (first < i - 1) Quicksort(items, first, i - 1, before);
        if (!(j + 1 < last)) return;
        first = j + 1;
    }
}
