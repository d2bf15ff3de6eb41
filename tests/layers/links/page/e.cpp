// The page's backend calls into the program above the platform.
void start_the_program();
void take_a_key();
void take_a_key() { start_the_program(); }
