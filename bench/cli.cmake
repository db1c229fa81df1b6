# The command line against curl's command-line tool: cli_bench_site serves ten notes under the
# site's own names from loopback and runs bench/cli_bench.sh's measurements inside that view.
add_executable(cli_bench_site ${CMAKE_CURRENT_LIST_DIR}/cli_bench_site.cpp)
target_link_libraries(cli_bench_site PRIVATE quorvane_test_servers)
add_dependencies(cli_bench_site quorvane)
