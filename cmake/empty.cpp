// Keeps a target buildable while its folder has no sources of its own.
