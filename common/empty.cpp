// Lets a program library exist before it has sources of its own.
