# The download job without a window (app_job_runner) and the loopback servers it is measured
# against: app_bench_server (picture-element pages, bench/app_bench.sh) and note_bench_server
# (today's notes under the site's own names, bench/note_job_bench.sh), both run with hyperfine
# beside curl.
add_executable(app_job_runner app_job_runner.cpp)
target_link_libraries(app_job_runner PRIVATE quorvane_job)

add_executable(app_bench_server app_bench_server.cpp)
target_link_libraries(app_bench_server PRIVATE quorvane_test_servers)

add_executable(note_bench_server note_bench_server.cpp)
target_link_libraries(note_bench_server PRIVATE quorvane_test_servers)
