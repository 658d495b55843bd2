#include "frontend/driver.h"

int main(int argc, char** argv) {
  return RunTarnex(argc, argv);
}
