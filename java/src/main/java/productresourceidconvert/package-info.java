/**
 * The Java binding of ProductResourceIDConvert, the converter between resource DN, FDN and
 * device ID of a network-management server's adapter layer: {@link
 * productresourceidconvert.ProductResourceIDConvert} converts exactly as the C library does,
 * through JNI glue over its C surface.
 *
 * @since 1.3
 */
package productresourceidconvert;
