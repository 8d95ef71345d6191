#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: unpacked into a temporary root, its converter
# converts the samples and its window appears under Xvfb (tools/check_install.sh), and lintian reports
# no errors. Compiled with Debian's hardening flags (dpkg-buildflags).
#   tools/package.sh        writes build-package/zentavo_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh dpkg-dev fakeroot lintian xvfb xauth python3
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZENTAVO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" > /dev/null
cmake --build build-package --parallel "$(nproc)"
rm -f build-package/zentavo_*.deb
(cd build-package && cpack -G DEB > /dev/null)
deb=$(ls build-package/zentavo_*.deb)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
bash tools/check_install.sh "$root/usr"

echo "== lintian"
lintian --fail-on error --info "$deb"
echo "Built $deb"
