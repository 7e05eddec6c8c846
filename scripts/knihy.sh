#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, start and test of Databáza kníh on Debian 12.
#
#   scripts/knihy.sh run     install what is missing, build a release, start the
#                            program in the current directory
#   scripts/knihy.sh test    install what is missing, build, run every test
#                            (also under AddressSanitizer and UndefinedBehaviorSanitizer,
#                            and the storage and index tests under ThreadSanitizer)
#   scripts/knihy.sh bench   install what is missing, build a release, run the benchmarks
#
# Packages come from Debian's archive only; apt-get runs only when one is
# missing, through sudo when not root.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
jobs="$(nproc 2>/dev/null || echo 2)"

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libicu-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-extra)
test_packages=(clang-format-14 xvfb xauth xdotool xclip x11-utils python3 fonts-dejavu-core fonts-dejavu-extra
               adwaita-qt6 imagemagick clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file
               librsvg2-bin dbus-daemon at-spi2-core python3-pyatspi python3-gi python3-xlib lintian)
bench_packages=(locales hyperfine time xvfb xauth python3 python3-xlib)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() { # dir, extra cmake arguments...
    local dir="$1"
    shift
    cmake -S "$repo" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

case "$mode" in
run)
    install_missing "${build_packages[@]}"
    configure_and_build "$repo/build/release" -DCMAKE_BUILD_TYPE=Release \
        -DKNIHY_BUILD_TESTS=OFF -DKNIHY_BUILD_BENCH=OFF
    exec "$repo/build/release/src/ui/knihy"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # The everyday build, warnings as errors.
    configure_and_build "$repo/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNIHY_WERROR=ON
    (cd "$repo/build/ci" && ctest --output-on-failure -j "$jobs")
    # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure_and_build "$repo/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DKNIHY_WERROR=ON \
        -DKNIHY_SANITIZE=ON -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/sanitize" && ctest --output-on-failure -j "$jobs")
    # The storage and index tests, with the sort on several threads, under
    # ThreadSanitizer; the windows stay out to keep the build short.
    configure_and_build "$repo/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DKNIHY_WERROR=ON \
        -DKNIHY_TSAN=ON -DKNIHY_BUILD_UI=OFF -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/tsan" && ctest --output-on-failure -j "$jobs")
    # The data-file fuzzer, a short run from a fixed seed (clang's libFuzzer).
    CXX=clang++ configure_and_build "$repo/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKNIHY_WERROR=ON -DKNIHY_FUZZ=ON -DKNIHY_BUILD_UI=OFF -DKNIHY_BUILD_TESTS=OFF \
        -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/fuzz" && ctest --output-on-failure -j "$jobs")
    ;;
bench)
    install_missing "${build_packages[@]}" "${bench_packages[@]}"
    if ! locale -a 2>/dev/null | grep -qi '^sk_SK\.utf-\?8$'; then
        as_root sed -i 's/^# *\(sk_SK.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^sk_SK.UTF-8 UTF-8' /etc/locale.gen || echo 'sk_SK.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen
    fi
    configure_and_build "$repo/build/release" -DCMAKE_BUILD_TYPE=Release -DKNIHY_BUILD_TESTS=OFF
    "$repo/bench/run-benchmarks.sh" "$repo/build/release"
    ;;
*)
    sed -n '3,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
