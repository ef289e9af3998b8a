// Entry point: options, choice of backend, run the game, exit status.
int main() { return 0; }
