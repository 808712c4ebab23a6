# SPDX-License-Identifier: MIT
# Behind the README's ./run and ./test (which install make first): `make run` starts the simulator,
# `make test` runs every test under the sanitizers.
RELEASE_DIR  := build/release
SANITIZE_DIR := build/sanitize
FUZZ_DIR     := build/fuzz
WEB_DIR      := build/web
WASM_DIR     := build/wasm
FUZZ_SECONDS ?= 120
CMAKE_GEN    := -G Ninja

.PHONY: all release-config deps run test bench soak-long gallery package guide fuzz flows web lighthouse clean

# The default target builds the Release simulator, the scenario runner and the Python module
# tq4 (in build/release/python), with their manual pages and the data the package installs.
all: release-config
	@cmake --build $(RELEASE_DIR) --target tq4sim tq4-scenario tq4_core tq4data

release-config: deps
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

# A target that needs more packages names them in DEPS_EXTRA, so that one install (and at most
# one sudo) brings everything.
deps:
	@scripts/install-deps $(DEPS_EXTRA)

run: all
	$(RELEASE_DIR)/tq4sim

# The tests get a TMPDIR (and a desktop session's folders) of their own, and the run fails when
# they leave anything in TMPDIR, in /tmp or in another shared folder (tests/support/leftovers.py).
test: deps web
	@cmake -S . -B $(SANITIZE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTQ4_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/lsan.supp QT_QPA_PLATFORM=offscreen \
	  python3 $(CURDIR)/tests/support/leftovers.py -- ctest --output-on-failure -j2

bench: release-config
	@cmake --build $(RELEASE_DIR)
	@for b in $(RELEASE_DIR)/bench/tq4bench-*; do echo "== $$b"; $$b; done
	@echo "== bench/soak_control.py (one million control-socket steps)"
	python3 bench/soak_control.py $(RELEASE_DIR)/tq4sim

# Ten million passes of the random soak (four seeds of 2.5 million) in the release build.
soak-long: release-config
	@cmake --build $(RELEASE_DIR) --target tq4test-soak
	TQ4_SOAK_PASSES=2500000 $(RELEASE_DIR)/tests/soak/tq4test-soak

# The pictures of docs/images: the window (offscreen, instrument running) and every screen in
# English and French, rendered by the real code.
gallery: release-config
	@cmake --build $(RELEASE_DIR) --target tq4gallery
	@mkdir -p docs/images
	QT_QPA_PLATFORM=offscreen $(RELEASE_DIR)/tq4gallery docs/images

# The Debian package build/release/tq4sim_<version>_<arch>.deb: the simulator and the scenario
# runner with their manual pages (cmake/DebianPackage.cmake); scripts/check-package checks it.
package: all
	@cd $(RELEASE_DIR) && cpack

# The user's guide in English and in French: every docs/guide/*.scn, docs/fr/guide/*.scn and
# docs/testing/*.scn played by the release runner, which checks its expectations and writes
# their pictures; the maps of the screens (docs/screen-map.png, docs/fr/screen-map.png,
# Graphviz), the key cards (docs/keycard.md, docs/fr/keycard.md) and the printable guides
# (docs/tq4-guide.pdf, docs/fr/tq4-guide.pdf, pandoc and headless Chromium), made from
# docs/guide/data.
guide: release-config
	@cmake --build $(RELEASE_DIR) --target tq4-scenario
	scripts/guide/make-guide $(RELEASE_DIR)/tq4-scenario

# Fuzzes the readers of scenarios, frame pictures and profiles with libFuzzer for FUZZ_SECONDS
# (clang, AddressSanitizer and UndefinedBehaviorSanitizer). New inputs go to build/fuzz/corpus;
# the seed corpus tests/fuzz/corpus is replayed by make test. AddressSanitizer keeps shorter
# allocation stacks and a smaller quarantine, which makes it faster; every check stays on.
fuzz: DEPS_EXTRA = clang libclang-rt-14-dev
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ4_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) --target tq4fuzz
	@mkdir -p $(FUZZ_DIR)/corpus $(FUZZ_DIR)/crashes
	ASAN_OPTIONS=malloc_context_size=4:quarantine_size_mb=32 \
	  $(FUZZ_DIR)/tq4fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	  -artifact_prefix=$(FUZZ_DIR)/crashes/ $(FUZZ_DIR)/corpus tests/fuzz/corpus

# The animations of docs/images, recorded by the scenario runner from docs/flows/*.scn.
flows: release-config
	@cmake --build $(RELEASE_DIR) --target tq4-scenario
	@for f in docs/flows/*.scn; do \
	  $(RELEASE_DIR)/tq4-scenario --record docs/images/flow-$$(basename $$f .scn).gif $$f || exit 1; done

# The web page: the instrument core compiled to WebAssembly by Debian's Emscripten, with the
# page, its script and the face picture, in build/web (open it through any static file server:
# cd build/web && python3 -m http.server). Emscripten's JavaScript tools need Debian's acorn,
# which a Node other than Debian's (a newer one installed over it) finds only through NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs
web: deps
	@emcmake cmake -S . -B $(WASM_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DTQ4_WEB_SITE=$(CURDIR)/$(WEB_DIR) >/dev/null
	@cmake --build $(WASM_DIR)
	@scripts/web-sizes $(WEB_DIR)

# Lighthouse's reports on the web page, mobile and desktop, in build/lighthouse (npm's
# lighthouse, run with Debian's Chromium); prints every category's score.
lighthouse: web
	@scripts/web-lighthouse $(WEB_DIR) build/lighthouse

clean:
	rm -rf build
