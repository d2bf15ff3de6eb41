// The platform calls into the window's backend, through a weak reference
// that would let every program link without the backend.
[[gnu::weak]] void open_the_window();
void show_the_picture();
void show_the_picture() {
  if (open_the_window) open_the_window();
}
