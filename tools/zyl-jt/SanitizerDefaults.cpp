// Defaults for the sanitizer build of the tool. Mesa's off-screen renderer keeps allocations
// for the life of the process that LeakSanitizer would report as leaks of ours; they are
// suppressed by the library they come from, nothing of our own.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n";
}
#endif
