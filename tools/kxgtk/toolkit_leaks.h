#pragma once

// Under LeakSanitizer: GDK's start-up on EGL keeps allocations that are reported at exit from
// code without frame pointers, which no suppression can name. Allocations of the main thread
// between these two calls are not leak-checked; elsewhere both do nothing.

// Before gtk_init.
void ignoreToolkitStartupLeaks();
// Once GDK has made the area's GL context (its realize handler); later calls do nothing.
void checkLeaksAgain();
