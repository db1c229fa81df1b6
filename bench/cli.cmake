# The command line against curl's command-line tool: note_bench_server (bench/app.cmake) serves
# ten notes under the site's own names from loopback and runs bench/cli_bench.sh's measurements
# inside that view.
