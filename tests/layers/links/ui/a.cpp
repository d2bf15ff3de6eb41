// A lower layer that calls up: it needs a function only the shell defines.
void start_the_program();
void draw_and_start();
void draw_and_start() { start_the_program(); }
