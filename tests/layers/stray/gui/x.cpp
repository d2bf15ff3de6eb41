// Defines x() with an empty body; it depends on no header.
void x() {}
