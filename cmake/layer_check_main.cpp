// Linked with one layer whole and the layers below it: the link fails when
// any object of the layer calls a layer above it.
int main() {
  return 0;
}
