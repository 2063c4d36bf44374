// The precompiled headers' own translation unit; it has nothing else to compile.
