package productresourceidconvert;

/**
 * The converter refused a DN: it has no non-empty component, its first component has no
 * {@code =}, or the number after it lies outside -2147483648 … 4294967295.
 *
 * <p>An {@link IllegalArgumentException}, as {@link NumberFormatException} is: the caller gave a
 * value that does not convert. {@link #getText()} is the DN as it was given, and {@link
 * #getIndex()} its position in a batch, or -1 for a single conversion. The converter's trace
 * records say why (see {@link ProductResourceIDConvert#traceToLogger(boolean)}).
 *
 * @since 1.3
 */
public class ConversionException extends IllegalArgumentException {
  private static final long serialVersionUID = 1L;

  /** The DN as it was given. */
  private final String text;

  /** Its position in a batch; -1 for a single conversion. */
  private final int index;

  /**
   * A refusal of {@code text}, the {@code index}-th DN of a batch, or -1 for one converted alone.
   *
   * @param text the refused DN
   * @param index its position in a batch, or -1
   */
  public ConversionException(String text, int index) {
    super(messageOf(text, index));
    this.text = text;
    this.index = index;
  }

  /**
   * The refused DN, as it was given.
   *
   * @return the DN
   */
  public String getText() {
    return text;
  }

  /**
   * The refused DN's position in its batch.
   *
   * @return the index, or -1 for a DN converted alone
   */
  public int getIndex() {
    return index;
  }

  private static String messageOf(String text, int index) {
    StringBuilder message = new StringBuilder("the converter refuses the DN ");
    Text.appendQuoted(message, text);
    if (index >= 0) {
      message.append(" (index ").append(index).append(')');
    }
    return message.toString();
  }
}
