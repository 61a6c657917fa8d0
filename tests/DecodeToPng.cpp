// decode_picture FILE OUT.png [PAGE]: reads a picture file as razpoznaj reads a name without an
// extension (by its content) and writes the pixels it read as PNG, or prints the refusal and exits
// 1. For scripts that hold the readers against other decoders (scripts/read_suites.py).
#include <iostream>
#include <string>

#include "files/FileActions.h"
#include "files/PictureFormat.h"
#include "surface/Error.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: decode_picture FILE OUT.png [PAGE]\n";
    return 2;
  }
  try {
    const daljice::ReadChoices choices{argc > 3 ? std::stoi(argv[3]) : 0};
    const daljice::ReadPicture read = daljice::LoadPictureFile(argv[1], choices);
    daljice::WritePictureFile(argv[2], read.picture);
    std::cout << read.picture.Width() << " " << read.picture.Height() << " dpi " << read.facts.dpi << " pages "
              << read.facts.pages << "\n";
    return 0;
  } catch (const daljice::Error& e) {
    std::cout << "refused: " << e.Detailed() << "\n";
    return 1;
  }
}
