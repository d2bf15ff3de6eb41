// Linked in, this empty definition makes the platform's weak reference non-null.
void open_the_window();
void open_the_window() {}
