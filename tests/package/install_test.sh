#!/usr/bin/env bash
# Installs the built library into a temporary prefix and builds two hosts against it: a C program
# through pkg-config and a CMake project through find_package(kestrix).
set -euo pipefail
build=$1
here=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$prefix/lib
[ -d "$prefix/lib/x86_64-linux-gnu" ] && libdir=$prefix/lib/x86_64-linux-gnu
test -L "$libdir/libkestrix.so" && test -L "$libdir/libkestrix.so.0"
test -f "$prefix/include/kestrix.h"

export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror "$here/consumer.c" $(pkg-config --cflags --libs kestrix) -o "$prefix/consumer_c"
LD_LIBRARY_PATH=$libdir "$prefix/consumer_c"

mkdir -p "$prefix/cmake-host"
cat >"$prefix/cmake-host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(kestrix REQUIRED)
add_executable(consumer_cmake "$here/consumer.c")
target_link_libraries(consumer_cmake PRIVATE kestrix::kestrix)
CMAKE
cmake -S "$prefix/cmake-host" -B "$prefix/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/cmake-host/build" >/dev/null
LD_LIBRARY_PATH=$libdir "$prefix/cmake-host/build/consumer_cmake"
