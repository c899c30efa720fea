# read after project(): libraries are found as static archives only
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
