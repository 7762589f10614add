# SPDX-License-Identifier: GPL-2.0-or-later
# The two commands of the README: `make demo` and `make test`.
BUILD   ?= build
PACKAGES = cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
           libpng-dev zlib1g-dev libsdl2-dev libwayland-dev xvfb xauth xdotool x11-apps imagemagick openbox \
           zenity \
           weston libdecor-0-plugin-1-cairo \
           libdeflate-dev nettle-dev iso-codes linux-perf clang libclang-rt-14-dev clang-format clang-tidy
# Disk images of the data disk: libarchive reads ISO 9660 and zip; the tests
# make FAT images, ISO images and zips with the usual tools.
PACKAGES += libarchive-dev dosfstools mtools genisoimage xorriso zip
# A file system that ignores case, for kest-restore's names: a FAT image
# mounted in user space (the kernel here may have no vfat).
PACKAGES += fusefat
# Installing and packaging: the Debian package, its checks and the linters.
PACKAGES += dpkg-dev fakeroot lintian desktop-file-utils appstream groff-base man-db
# hardening-check, which the tests run on every program.
PACKAGES += devscripts
# strace, which scripts/strace_syncs.sh runs the programs under.
PACKAGES += strace
# The messages outside the screens in the user's language, and the French
# locale the tests run them under.
PACKAGES += gettext locales-all
# The desktop portal's folder chooser over the session bus; the tests run a
# private bus of their own.
PACKAGES += libdbus-1-dev dbus-daemon
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all deps build test lint demo bench fuzz clean install uninstall deb po

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing || exit 1; \
	  else \
	    echo "missing packages; run as root:"; \
	    echo "  apt-get update && apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# clang-tidy and the layout check over every source, JOBS at a time.
lint: deps $(BUILD)/CMakeCache.txt
	./scripts/lint.sh $(BUILD) $(JOBS)

# The messages of the sources gathered into po/ and merged into each catalogue.
po: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target po

demo: build
	@./scripts/demo.sh $(BUILD)

# The unpacker and the demo world, then the window beside the headless host
# (on a virtual display): figures of time belong here, never in `make test`.
bench: build
	$(BUILD)/kest_bench
	$(BUILD)/test_host_window --gtest_also_run_disabled_tests --gtest_filter='SdlWindow.DISABLED_Bench*'

# Every fuzz target for FUZZ_SECONDS, in a clang build of its own.
fuzz: deps
	FUZZ_JOBS=$(JOBS) ./scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz

# The build tool's own make lines ("Entering directory ...") say nothing to a person.
MAKEFLAGS += --no-print-directory

# --- Installing and packaging: make install / uninstall [PREFIX=/usr/local]
# [DESTDIR=...], and make deb for a Debian package in $(BUILD).
PREFIX  ?= /usr/local
DESTDIR ?=

# Programs installed where the shell does not look for them are easily
# missed: say so (not for a staged DESTDIR install, which is not where they run).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@bin="$$(cd "$(PREFIX)/bin" 2>/dev/null && pwd -P || echo "$(PREFIX)/bin")"; \
	if [ -z "$(DESTDIR)" ]; then case ":$$PATH:" in *":$(PREFIX)/bin:"*|*":$$bin:"*) ;; \
	  *) echo "Note: $(PREFIX)/bin is not on your PATH; to run kest-install by name, add it:" \
	          "export PATH=\"$(PREFIX)/bin:\$$PATH\"";; esac; fi

# Removes what the last `make install` of $(BUILD) wrote, and the directories it made.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DKEST_BUILD_DIR="$(BUILD)" -P packaging/uninstall.cmake

deb: build
	cd $(BUILD) && cpack -G DEB
# --- end of installing and packaging
