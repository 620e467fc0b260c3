#pragma once

// How the program's command sets the C library's allocator before it starts
// the program (launcher.cpp says why); benchmarks start their own reference
// runs with the same settings, so that they compare like with like.
inline constexpr char kProgramAllocatorSettings[] = "glibc.malloc.top_pad=16777216:glibc.malloc.hugetlb=1";
