# Micro-benchmarks of the core, built with the main project when SOMVARA_BENCH is on:
#   cmake -S . -B build/micro -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOMVARA_BENCH=ON \
#         -DSOMVARA_BUILD_GUI=OFF -DSOMVARA_BUILD_TESTS=OFF && cmake --build build/micro
add_executable(merge_bench ${CMAKE_CURRENT_LIST_DIR}/merge_bench.cpp)
target_link_libraries(merge_bench PRIVATE somvara_ffdata)
somvara_warnings(merge_bench)

add_executable(xlsx_scan_bench ${CMAKE_CURRENT_LIST_DIR}/xlsx_scan_bench.cpp)
target_link_libraries(xlsx_scan_bench PRIVATE somvara_workbook PkgConfig::LIBZIP PkgConfig::EXPAT
                      PkgConfig::XLSXWRITER)
somvara_warnings(xlsx_scan_bench)
