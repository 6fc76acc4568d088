// What leak checking in sanitizer builds leaves alone, for every program over the layer (linked into each
// executable, as the runtime looks the function up there): SDL keeps a session-bus connection whose buffer
// libdbus never frees (its video and its audio start it), and fontconfig keeps its configuration for the
// process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
