#ifndef DALJICE_JPEG_DECODE_H
#define DALJICE_JPEG_DECODE_H
/* libjpeg's decoder, driven from C: its error handler must leave the decoder by longjmp, which
   may not cross C++ frames, so everything between the jump's setting and the jump is here. The
   C++ side (files/JpegFile.cpp) sees the header, allocates, and takes the rows through callbacks
   that never throw. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum daljice_jpeg_colours { DALJICE_JPEG_GREY = 1, DALJICE_JPEG_RGB = 3, DALJICE_JPEG_CMYK = 4 };

struct daljice_jpeg_header {
  unsigned width, height;
  int colours;             /* enum daljice_jpeg_colours: the samples each row gives a pixel */
  int inverted_cmyk;       /* an Adobe marker: CMYK samples stored inverted, as Adobe writes them */
  int density_unit;        /* JFIF: 0 an aspect ratio only, 1 dots per inch, 2 dots per cm; -1 none */
  unsigned x_density;
  const unsigned char* exif; /* the first APP1 "Exif" marker's data after its six-byte name, or NULL */
  size_t exif_size;
};

/* Returns nonzero to go on decoding, 0 to stop (the callback keeps its own reason). */
typedef int (*daljice_jpeg_start)(void* user, const struct daljice_jpeg_header* header);
/* Row y of the picture as stored: width * colours samples. */
typedef void (*daljice_jpeg_row)(void* user, unsigned y, const unsigned char* samples);

enum daljice_jpeg_result { DALJICE_JPEG_DONE = 0, DALJICE_JPEG_FAILED = 1, DALJICE_JPEG_STOPPED = 2 };

/* Decodes a JPEG file held in memory. On DALJICE_JPEG_FAILED `message` holds libjpeg's reason.
   Warnings (corrupt data the decoder goes past) are dropped. At most `max_memory` bytes go to
   libjpeg's own buffers (a progressive picture's coefficients), and at most `max_scans` scans are
   read. */
int daljice_jpeg_decode(const unsigned char* data, size_t size, size_t max_memory, int max_scans, void* user,
                        daljice_jpeg_start start, daljice_jpeg_row row, char* message, size_t message_size);

#ifdef __cplusplus
}
#endif
#endif
