package productresourceidconvert;

/**
 * Where the build installs the JNI glue, relative to the jar's folder. The CMake build writes its
 * own copy of this class (GlueLocation.java.in), with the folder of its install layout; a jar
 * built from this one (with Maven) names none, and finds the glue on the JVM's library path.
 * A class rather than a resource of the jar: reading a resource costs the first call several
 * milliseconds of classes to load.
 */
final class GlueLocation {
  private GlueLocation() {}

  static final String DIRECTORY = null;
}
