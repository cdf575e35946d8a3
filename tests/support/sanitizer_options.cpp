// The sanitizer build's defaults for every test program (the environment's ASAN_OPTIONS
// still wins, flag by flag). The leak checker leaves dynamic TLS untracked: a test program
// that opens the Direct3D back end loads the GL driver, whose TLS blocks this system's
// loader lays out in a way the checker's tracker misreads, and its tracer then faults at
// exit. The blocks are still reached through the heap, so no leak goes unseen. The program
// runs of the end-to-end tests set the same (e2e/sample_run.h).
extern "C" const char *__asan_default_options(void);

// Called by the sanitizer runtime at start-up; unused without it.
extern "C" const char *__asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
