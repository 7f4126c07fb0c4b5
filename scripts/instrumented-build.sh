# Sourced by the sanitizer, fuzz and stress scripts: configures an instrumented
# build of the tests (-O1 -g, no benchmarks, no copy to ~/.vst3).
#   configure_instrumented_build <build dir> <address|thread|fuzzer> [cmake args...]
configure_instrumented_build() {
    local dir=$1 sanitizer=$2
    shift 2
    cmake -S . -B "$dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DKORVEL_SANITIZE="$sanitizer" \
        -DKORVEL_BUILD_BENCHMARKS=OFF \
        -DKORVEL_COPY_AFTER_BUILD=OFF \
        "$@"
}
