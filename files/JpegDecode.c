/*
 * Drives libjpeg over a JPEG held in memory and hands first the header, then one row at a time, to
 * the caller's callbacks. A zero from the header callback ends the decode in the normal flow,
 * while a libjpeg error or one scan too many jumps back to the setjmp point with its reason in the
 * caller's message buffer. Each way out destroys the decoder, which also frees the row buffer and
 * the saved markers.
 */
#include "files/JpegDecode.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>

struct failure {
  struct jpeg_error_mgr manager; /* first, so libjpeg's pointer to it is a pointer to this */
  jmp_buf jump;
  char* message;
  size_t message_size;
};

/* libjpeg requires that error_exit not return, hence the jump. The text is formatted at libjpeg's
   full length first, then cut to the caller's buffer. */
static void fail(j_common_ptr info) {
  struct failure* failure = (struct failure*)info->err;
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  snprintf(failure->message, failure->message_size, "%s", text);
  longjmp(failure->jump, 1);
}

static void drop_message(j_common_ptr info, int level) {
  (void)info;
  (void)level;
}

struct scan_limit {
  /* Must stay first: check_scans casts libjpeg's progress pointer back to this struct. */
  struct jpeg_progress_mgr progress;
  int max_scans;
};

/* A progressive file of many tiny scans costs a pass over the coefficients each: past the limit
   the file is refused, as libjpeg-turbo advises for untrusted input. */
static void check_scans(j_common_ptr info) {
  if (!info->is_decompressor) return;
  j_decompress_ptr decoder = (j_decompress_ptr)info;
  const struct scan_limit* limit = (const struct scan_limit*)info->progress;
  if (decoder->input_scan_number > limit->max_scans) {
    struct failure* failure = (struct failure*)info->err;
    snprintf(failure->message, failure->message_size, "more than %d scans", limit->max_scans);
    longjmp(failure->jump, 1);
  }
}

/* The result points into the decoder's own memory, so the header callback must finish with it
   before the decoder is destroyed. */
static const unsigned char* exif_of(j_decompress_ptr decoder, size_t* size) {
  for (jpeg_saved_marker_ptr marker = decoder->marker_list; marker != NULL; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && memcmp(marker->data, "Exif\0\0", 6) == 0) {
      *size = marker->data_length - 6;
      return marker->data + 6;
    }
  }
  *size = 0;
  return NULL;
}

int daljice_jpeg_decode(const unsigned char* data, size_t size, size_t max_memory, int max_scans, void* user,
                        daljice_jpeg_start start, daljice_jpeg_row row, char* message, size_t message_size) {
  struct jpeg_decompress_struct decoder;
  struct failure failure;
  struct scan_limit limit;
  /* Zeroed so that jpeg_destroy_decompress finds no memory manager to free if creation itself
     fails. */
  memset(&decoder, 0, sizeof decoder);
  decoder.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = fail;
  failure.manager.emit_message = drop_message;
  failure.message = message;
  failure.message_size = message_size;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&decoder);
    return DALJICE_JPEG_FAILED;
  }
  jpeg_create_decompress(&decoder);
  decoder.mem->max_memory_to_use = (long)max_memory;
  /* Set only after jpeg_create_decompress, which clears the struct except for its error manager
     and client data. */
  limit.progress.progress_monitor = check_scans;
  limit.max_scans = max_scans;
  decoder.progress = &limit.progress;
  jpeg_mem_src(&decoder, data, (unsigned long)size);
  jpeg_save_markers(&decoder, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&decoder, TRUE);

  struct daljice_jpeg_header header;
  header.width = decoder.image_width;
  header.height = decoder.image_height;
  /* libjpeg turns YCCK into CMYK but not CMYK into RGB, so four-sample pictures leave here as
     CMYK. */
  switch (decoder.jpeg_color_space) {
    case JCS_GRAYSCALE: decoder.out_color_space = JCS_GRAYSCALE; header.colours = DALJICE_JPEG_GREY; break;
    case JCS_CMYK:
    case JCS_YCCK: decoder.out_color_space = JCS_CMYK; header.colours = DALJICE_JPEG_CMYK; break;
    default: decoder.out_color_space = JCS_RGB; header.colours = DALJICE_JPEG_RGB; break;
  }
  header.inverted_cmyk = decoder.saw_Adobe_marker;
  header.density_unit = decoder.saw_JFIF_marker ? decoder.density_unit : -1;
  header.x_density = decoder.X_density;
  header.exif = exif_of(&decoder, &header.exif_size);
  /* Asked before jpeg_start_decompress, so a refused picture costs no coefficient buffers. */
  if (!start(user, &header)) {
    jpeg_destroy_decompress(&decoder);
    return DALJICE_JPEG_STOPPED;
  }

  jpeg_start_decompress(&decoder);
  JSAMPARRAY samples =
      (*decoder.mem->alloc_sarray)((j_common_ptr)&decoder, JPOOL_IMAGE, decoder.output_width * decoder.output_components, 1);
  while (decoder.output_scanline < decoder.output_height) {
    /* Taken before the read, which advances output_scanline. */
    const unsigned y = decoder.output_scanline;
    if (jpeg_read_scanlines(&decoder, samples, 1) != 1) break;
    row(user, y, samples[0]);
  }
  /* What follows the last row (further markers, trailing bytes) is not needed. */
  jpeg_destroy_decompress(&decoder);
  return DALJICE_JPEG_DONE;
}
