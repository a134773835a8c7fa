#pragma once

#include <QString>

/// The picture address to load for a cover shown (or fetched ahead) at `decodeWidth` pixels: at 400 or
/// less, TMDB image paths of the sizes w500, w600_and_h900_bestv2, w780 and original are rewritten to
/// the 342-pixel picture; wider requests and other hosts keep the address as it is.
QString tmdbImageForWidth(const QString &address, int decodeWidth);

/// The cover cache's file name for `url`: the 64-bit FNV-1a hash of its UTF-8 bytes, read as a signed
/// integer, in lower-case hexadecimal without leading zeros ("-" and the magnitude when negative).
QString coverFileName(const QString &url);
