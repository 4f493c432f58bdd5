// Linked into the test programs and the game program of sanitized builds only.
//
// The GL driver (Mesa's swrast_dri.so, with LLVM inside) is unloaded when the last EGL display
// closes. What it still held at that moment then shows as leaks at exit, one frame deep (Mesa keeps
// no frame pointers) and in a library that is gone, so LeakSanitizer can name no frame and
// tests/lsan.supp has nothing to match. Defined here, in the program, this dlclose takes the place
// of the C library's for every library in the process: nothing is ever unloaded, the driver's
// memory stays reachable from the driver, and a real leak keeps stacks that can be read.
extern "C" int dlclose(void*) { return 0; }
