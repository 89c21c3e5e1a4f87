// Fontconfig keeps its caches until the process ends; the leak checker of the
// sanitizer tree is told so. Other builds never call this.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
