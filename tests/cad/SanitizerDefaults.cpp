// Defaults for the sanitizer build of the CAD tests: Open CASCADE's libraries (libTK*) keep
// allocations for the life of the process (data exchange controllers, static parameters, mesher
// polygons) that LeakSanitizer would report as leaks of ours; they are suppressed by the library
// they come from, nothing of our own.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libTK\n";
}
#endif
