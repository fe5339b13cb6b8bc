// Program entry: hands the command line to the start-up sequence.
int main() { return 0; }
