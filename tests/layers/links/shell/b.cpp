// Gives start_the_program() external linkage and an empty body, without a header.
void start_the_program();
void start_the_program() {}
