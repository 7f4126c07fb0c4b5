# Sourced by build.sh and test.sh: the build directory for the given cmake
# arguments. The installed JUCE builds into build/; a JUCE checkout given as
# -DKORVEL_JUCE_DIR=<dir> builds into build-juce-<its version>/, so builds
# against different JUCE trees never share a CMake cache.
#   dir=$(korvel_build_dir "$@")
korvel_build_dir() {
    local arg juce_dir="" version
    for arg in "$@"; do
        case $arg in
            -DKORVEL_JUCE_DIR=* | -DKORVEL_JUCE_DIR:*=*) juce_dir=${arg#*=} ;;
        esac
    done

    if [ -z "$juce_dir" ]; then
        echo build
        return
    fi

    version=$(sed -n 's/^project(JUCE VERSION \([0-9.]*\).*/\1/p' "$juce_dir/CMakeLists.txt" 2>/dev/null)
    echo "build-juce-${version:-unknown}"
}
